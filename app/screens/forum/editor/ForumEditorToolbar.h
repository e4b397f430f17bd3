// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The editor's markdown toolbar as pure functions of the content field's text and selection.
namespace pm::forum {

/// A field after an edit: its text and the collapsed caret.
struct FieldEdit {
    QString text;
    int caret = 0;
    bool operator==(const FieldEdit &) const = default;
};

enum class EditorTool { bold, italic, strikethrough, code, link, heading, list, quote };

/// The tool named as QML names it ("bold", "heading", ...); none for another name.
[[nodiscard]] std::optional<EditorTool> editorToolNamed(const QString &name);

/// Applies a tool to [start, end). A negative bound (the field was never focused) changes
/// nothing: none. Wrapping tools put their markers around the selection and the caret after the
/// selected text; line tools put their prefix at the start of the selection's line (again when
/// it is there already) and move the caret by the prefix.
[[nodiscard]] std::optional<FieldEdit> applyEditorTool(EditorTool tool, const QString &text, int start, int end);

} // namespace pm::forum

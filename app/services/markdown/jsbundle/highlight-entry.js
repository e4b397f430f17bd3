// Bundled by build.sh into one script for QJSEngine. Exposes pmHighlight(code, language): the
// highlighted HTML of the code, or null when the language is not bundled.
import hljs from 'highlight.js/lib/core';
import bash from 'highlight.js/lib/languages/bash';
import c from 'highlight.js/lib/languages/c';
import cpp from 'highlight.js/lib/languages/cpp';
import csharp from 'highlight.js/lib/languages/csharp';
import css from 'highlight.js/lib/languages/css';
import diff from 'highlight.js/lib/languages/diff';
import go from 'highlight.js/lib/languages/go';
import java from 'highlight.js/lib/languages/java';
import javascript from 'highlight.js/lib/languages/javascript';
import json from 'highlight.js/lib/languages/json';
import kotlin from 'highlight.js/lib/languages/kotlin';
import markdown from 'highlight.js/lib/languages/markdown';
import php from 'highlight.js/lib/languages/php';
import plaintext from 'highlight.js/lib/languages/plaintext';
import python from 'highlight.js/lib/languages/python';
import ruby from 'highlight.js/lib/languages/ruby';
import rust from 'highlight.js/lib/languages/rust';
import sql from 'highlight.js/lib/languages/sql';
import swift from 'highlight.js/lib/languages/swift';
import typescript from 'highlight.js/lib/languages/typescript';
import xml from 'highlight.js/lib/languages/xml';
import yaml from 'highlight.js/lib/languages/yaml';

const languages = { bash, c, cpp, csharp, css, diff, go, java, javascript, json, kotlin, markdown, php,
  plaintext, python, ruby, rust, sql, swift, typescript, xml, yaml };
for (const name of Object.keys(languages)) {
  try {
    hljs.registerLanguage(name, languages[name]);
  } catch (e) {
    // A grammar this engine cannot compile (python's Unicode property escapes) stays out.
  }
}

globalThis.pmHighlight = function (code, language) {
  if (!hljs.getLanguage(language))
    return null;
  return hljs.highlight(code, { language: language, ignoreIllegals: true }).value;
};

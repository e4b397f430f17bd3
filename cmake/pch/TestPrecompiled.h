// SPDX-License-Identifier: GPL-3.0-or-later
// Precompiled once for every test binary (PM_PCH): the app's library headers plus the test
// frameworks. No header of the project itself; each source keeps its own includes.
#pragma once

#include "AppPrecompiled.h"

#include <QDir>
#include <QFile>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

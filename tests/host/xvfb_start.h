// The window tests' rule for their X server: a test skips when no Xvfb is installed (the
// window host cannot be tried there), and fails when an installed Xvfb does not start.
#pragma once

#include <gtest/gtest.h>

#include "xvfb_support.h"

// In a test body or SetUp, with `server` started: skips or fails the test unless it runs.
#define KETH_REQUIRE_XVFB(server)                                                         \
  do {                                                                                    \
    if (!(server).Running()) {                                                            \
      if (!::keth::test::XvfbServer::Installed())                                         \
        GTEST_SKIP() << "no Xvfb installed to open a window on (scripts/install-deps.sh " \
                        "installs it)";                                                   \
      FAIL() << "Xvfb is installed but did not start: " << (server).why();                \
    }                                                                                     \
  } while (false)

// Feeding lines to the interpreter in-process and reading its replies.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "commands/commands.h"

inline std::string interpret(std::initializer_list<const char*> lines) {
    ::testing::internal::CaptureStdout();
    for (const char* line : lines) parseCommand(line);
    return ::testing::internal::GetCapturedStdout();
}

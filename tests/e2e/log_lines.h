// Reading the engine's log and output in end-to-end tests.
#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <vector>

// The input lines the log shows ("< " lines), in order, without the mark.
inline std::vector<std::string> loggedInput(const std::string& log) {
    std::vector<std::string> lines;
    std::stringstream stream(log);
    std::string line;
    while (std::getline(stream, line)) {
        if (line.rfind("< ", 0) == 0) lines.push_back(line.substr(2));
    }
    return lines;
}

// A thinking line: iteration, score, time and nodes, then the moves.
inline bool isThinkingLine(const std::string& line) {
    static const std::regex thinking(R"(^\s*\d+\s+-?\d+\s+\d+\s+\d+\s+\S)");
    return std::regex_search(line, thinking);
}

/*
 * Cuts a command line into blank-separated words held in the caller's buffers, and turns number
 * words into integers that saturate instead of overflowing.
 */
#include "commands/words.h"

#include <climits>
#include <cstring>

int splitInto(const char* text, char (*words)[commandTextSize], int count) {
    // Empties every buffer first, so words past the returned count read as empty strings.
    for (int i = 0; i < count; ++i) words[i][0] = 0;
    const char* p = text;
    int found = 0;
    for (; found < count; ++found) {
        while (isBlank(*p)) ++p;
        if (!*p) break;
        char* w = words[found];
        int length = 0;
        // A word longer than its buffer keeps its first 511 characters.
        while (*p && !isBlank(*p)) {
            if (length < commandTextSize - 1) w[length++] = *p;
            ++p;
        }
        w[length] = 0;
    }
    return found;
}

void splitWords(const char* line, CommandWords& words) { splitInto(line, words.word, 5); }

const char* afterFirstWord(const char* line) {
    const char* p = line;
    while (isBlank(*p)) ++p;
    while (*p && !isBlank(*p)) ++p;
    while (isBlank(*p)) ++p;
    return p;
}

long long readNumber(const char* text) {
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        int digit = *p - '0';
        // Tested before multiplying, so the next step cannot overflow; a longer number sticks at
        // the limit of its sign.
        if (value > (LLONG_MAX - digit) / 10) return negative ? LLONG_MIN : LLONG_MAX;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

// Text without leading digits reads as 0 before clamping: with low 1, "abc" gives 1. Both bounds
// must fit an int.
int readBounded(const char* text, long long low, long long high) {
    long long value = readNumber(text);
    if (value < low) value = low;
    if (value > high) value = high;
    return int(value);
}

#pragma once
// The characters of a lesson and how often each is drawn, as the random groups take them: worked
// out by the program around the practice (from the lesson settings and the user's history) and
// handed down as plain data before the practice starts. Never empty; one weight a character.

#include <string>
#include <vector>

namespace tavy {

struct LessonDraw {
    std::string characters;      // code-page-932 bytes, one character each
    std::vector<double> weights; // one per character, each positive
};

// The index the uniform number `u` (0 <= u < 1) falls on when each index takes a share of [0, 1)
// in proportion to its weight. `weights` is not empty and its sum is positive.
std::size_t pickWeighted(const std::vector<double>& weights, double u);

} // namespace tavy

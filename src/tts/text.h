// Text helpers shared by the stages of the Portuguese engine: letter case by the
// rules of code page 1252 (accented letters included), trimming, and reading a data
// file as lines. Every text here is code page 1252.
#pragma once

#include <string>
#include <vector>

namespace tts {

char upperChar(char c);
char lowerChar(char c);
std::string upperText(std::string text);
std::string lowerText(std::string text);

// Without blanks and control characters (codes up to 32) at either end.
std::string trimText(const std::string& text);

// Code page 1252 text written as UTF-8 in the source, for the word tables.
std::string fromUtf8(const char* utf8);

// The whole file. False when it cannot be opened or read.
bool readTextFile(const std::string& fileName, std::string& text);
// The file's lines, each without its line end (line feed, carriage return and line
// feed, or a lone carriage return). False when the file cannot be opened or read.
bool readTextLines(const std::string& fileName, std::vector<std::string>& lines);
// The same cut applied to text already in memory.
std::vector<std::string> splitLines(const std::string& text);

// The leading integer of a trimmed text, as a strict reading: an optional sign and
// digits only. False for anything else (empty, other characters, out of range).
bool readInteger(const std::string& text, int& value);

}  // namespace tts

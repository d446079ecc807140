// SPDX-License-Identifier: Apache-2.0
// Running sorvane-gen as a process for the tests: with arguments, shell text
// before it, standard input, and its status and output read back.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DbTestSupport.h"

namespace gen_test {

using db_test::Env;
using test_support::ReadBytes;
using test_support::TempFolder;

inline std::string Quoted(const std::string& Text) {
  std::string out = "'";
  for (char c : Text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Shell text before a program that runs it in an English locale, and in the
// C one: sorvane-gen speaks English in both (the tests run in a Japanese one).
inline const std::string kEnglish = "LANGUAGE= LC_MESSAGES= LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 ";
inline const std::string kCLocale = "LANGUAGE= LC_MESSAGES= LC_ALL=C.UTF-8 LANG=C.UTF-8 ";
inline const std::string kJapanese = "LANGUAGE= LC_MESSAGES= LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 ";

struct Result {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs the executable Program with Args; Prefix is shell text run before it
// (limits, variables), Input goes to its standard input.
inline Result RunProgram(const std::string& Program, const std::vector<std::string>& Args,
                         const std::string& Prefix = "", const std::string& Input = "") {
  TempFolder io;
  test_support::WriteBytes(io / "in", Input);
  std::string command = Prefix + " exec " + Quoted(Program);
  for (const std::string& arg : Args) command += " " + Quoted(arg);
  command += " <" + Quoted(io / "in") + " >" + Quoted(io / "out") + " 2>" + Quoted(io / "err");
  const int status = std::system(("/bin/sh -c " + Quoted(command)).c_str());
  Result r;
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Out = ReadBytes(io / "out");
  r.Err = ReadBytes(io / "err");
  return r;
}

// Runs the built sorvane-gen.
inline Result RunGen(const std::vector<std::string>& Args, const std::string& Prefix = "",
                     const std::string& Input = "") {
  return RunProgram(SORVANE_GEN, Args, Prefix, Input);
}

// The lines of Text, without their line ends.
inline std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < Text.size()) {
    std::size_t end = Text.find('\n', start);
    if (end == std::string::npos) end = Text.size();
    lines.push_back(Text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The lines of Text cut at CR LF, without them.
inline std::vector<std::string> CrLfLines(const std::string& Text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < Text.size()) {
    std::size_t end = Text.find("\r\n", start);
    if (end == std::string::npos) end = Text.size();
    out.push_back(Text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// Runs Command in /bin/sh with no input; Out gets its standard output and
// error together.
inline Result Shell(const std::string& Command) {
  TempFolder io;
  const std::string script = "(" + Command + ") </dev/null >" + Quoted(io / "out") + " 2>&1";
  const int status = std::system(("/bin/sh -c " + Quoted(script)).c_str());
  Result r;
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.Out = ReadBytes(io / "out");
  return r;
}

// Every line of Err starts with the program's name.
inline void ExpectEveryLineNamed(const std::string& Err) {
  for (const std::string& line : Lines(Err)) {
    EXPECT_EQ(line.rfind("sorvane-gen: ", 0), 0u) << "line: " << line << "\nin: " << Err;
  }
}

// The connection string of the direct mode for the SQLite database at Path.
inline std::string SqliteString(const std::string& Path) {
  return "Provider=MSDASQL.1;Extended Properties=\"DRIVER=SQLite3;Database=" + Path + "\"";
}

inline std::string Formats() {
  return Env("SORVANE_SOURCE_DIR") + "/format";
}

}  // namespace gen_test

#pragma once
// Runs the zolfx executable as a user would, keeping its exit status and its error stream.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace zoltest {

struct ToolRun {
  int status = -1;     // exit status, -1 when it did not exit normally
  std::string errors;  // everything it wrote to the standard error stream
  long ErrorLines() const { return std::count(errors.begin(), errors.end(), '\n'); }
};

// `arguments` go to a shell after the executable; `environment` ("NAME=value ...") before it.
inline ToolRun RunZolfx(const std::string& arguments, const std::string& environment = "") {
  const std::string errorFile = testing::TempDir() + "zol_zolfx_errors_" + std::to_string(getpid()) + ".txt";
  const std::string command =
      environment + " " + ZOL_ZOLFX_PATH + " " + arguments + " >/dev/null 2>" + errorFile + " </dev/null";
  const int status = std::system(command.c_str());
  ToolRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errorFile);
  std::stringstream text;
  text << in.rdbuf();
  run.errors = text.str();
  return run;
}

}  // namespace zoltest

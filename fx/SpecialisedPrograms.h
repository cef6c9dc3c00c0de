#pragma once
// A small per-instance cache of main programs specialised on the settings that select code
// paths. A program is compiled on first need in the driver's own threads where it has them
// (GL_KHR_parallel_shader_compile), one at a time, and handed out only once it is linked: until
// then the caller draws with the general program, so no frame waits for a compile.
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "GLProgram.h"

namespace fx {

class SpecialisedPrograms {
 public:
  // Room for a whole round of the face effect's styles (a main, a face-free and for two styles a
  // label-free program each: 24) with some left for other settings, so cycling styles never evicts
  // the program needed next.
  static constexpr int kCapacity = 32;

  // The linked program for `key`; null while it compiles, when it failed to build, or when
  // another program is still compiling. A key seen for the first time starts its compile, with
  // the fragment text that `fragmentText` makes; the least recently used program makes room.
  ffglex::GLProgram* Find(const std::string& key, const std::string& vertexText,
                          const std::function<std::string()>& fragmentText);
  // Frees every program, linked or still compiling.
  void Release();

  int CompilesStarted() const { return compilesStarted; }
  // Programs held, linked or compiling.
  int Count() const { return static_cast<int>(entries.size()); }

 private:
  struct Entry {
    std::string key;
    std::unique_ptr<ffglex::GLProgram> program;
    ffglex::GLProgram::Status status = ffglex::GLProgram::Status::Compiling;
  };
  using Entries = std::list<Entry>;  // most recently used first

  // Polls the program that is compiling, if there is one; true when none is compiling any more.
  bool PollPending();
  void MakeRoom();

  Entries entries;
  int compilesStarted = 0;
};

}  // namespace fx

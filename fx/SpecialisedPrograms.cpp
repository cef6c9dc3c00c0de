#include "SpecialisedPrograms.h"

#include <algorithm>

namespace fx {

using Status = ffglex::GLProgram::Status;

bool SpecialisedPrograms::PollPending() {
  bool idle = true;
  for (auto& entry : entries)
    if (entry.status == Status::Compiling) {
      entry.status = entry.program->Poll();
      idle = idle && entry.status != Status::Compiling;
    }
  return idle;
}

void SpecialisedPrograms::MakeRoom() {
  while (Count() >= kCapacity) {
    // The least recently used program that is not compiling goes; there is at most one compiling.
    auto victim =
        std::find_if(entries.rbegin(), entries.rend(), [](const Entry& e) { return e.status != Status::Compiling; });
    if (victim == entries.rend()) return;
    victim->program->Free();
    entries.erase(std::next(victim).base());
  }
}

ffglex::GLProgram* SpecialisedPrograms::Find(const std::string& key, const std::string& vertexText,
                                             const std::function<std::string()>& fragmentText) {
  const bool idle = PollPending();
  auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.key == key; });
  if (found != entries.end()) {
    entries.splice(entries.begin(), entries, found);
    return found->status == Status::Ready ? found->program.get() : nullptr;
  }
  if (!idle) return nullptr;  // one compile at a time; this key asks again next frame
  MakeRoom();
  Entry entry;
  entry.key = key;
  entry.program = std::make_unique<ffglex::GLProgram>();
  entry.program->StartCompile(vertexText, fragmentText(), "specialised main program");
  ++compilesStarted;
  entries.push_front(std::move(entry));
  // A driver without background compiles finishes here: the one compile this frame allows.
  entries.front().status = entries.front().program->Poll();
  return entries.front().status == Status::Ready ? entries.front().program.get() : nullptr;
}

void SpecialisedPrograms::Release() {
  for (auto& entry : entries) entry.program->Free();
  entries.clear();
}

}  // namespace fx

#pragma once
#include <vector>

#include "shell/Common.h"

namespace farm {

// An ordered list of objects known by an interface (listeners, resettables). Entries that are
// engine objects are skipped once destroyed; walks go over a copy, so a callback may add to the
// list while it runs. Adding twice lists the entry twice.
template <typename I>
class InterfaceList {
 public:
  void Add(I* entry) {
    if (!entry) return;
    auto* object = dynamic_cast<Object*>(entry);
    entries_.push_back({entry, object ? object->Id() : ObjectId{}, object != nullptr});
  }
  bool Contains(const I* entry) const {
    for (auto& e : entries_) {
      if (e.entry == entry && Alive(e)) return true;
    }
    return false;
  }
  size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }

  // The live entries, in list order, as a copy.
  std::vector<I*> Snapshot() const {
    std::vector<I*> out;
    out.reserve(entries_.size());
    for (auto& e : entries_) {
      if (Alive(e)) out.push_back(e.entry);
    }
    return out;
  }

 private:
  struct Entry {
    I* entry;
    ObjectId id;
    bool tracked;
  };
  static bool Alive(const Entry& e) { return !e.tracked || Object::Find(e.id) != nullptr; }
  std::vector<Entry> entries_;
};

}  // namespace farm

#pragma once
#include "platform/core/Schema.h"
#include "shell/Common.h"

namespace farm {

// An earth zone the shovel throws into, and where the shovel stands to throw.
struct ShovelDropzone {
  Handle<GameObject> Dropzone;
  Vector3 Position{};

  static void Describe(Schema<ShovelDropzone>& s) {
    s.Field("Dropzone", &ShovelDropzone::Dropzone).Required();
    s.Field("Position", &ShovelDropzone::Position);
  }
};

}  // namespace farm

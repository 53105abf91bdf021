#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform {

// A quad as drawn in a frame: what it looks like and who drew it.
struct RecordedQuad {
  SDL_Vertex v[4]{};  // compared bytewise between frames, so never left unset
  SDL_Texture* texture = nullptr;
  uintptr_t content = 0;  // the texture's content stamp (see SpriteBatch::TextureChanged)
  uint64_t owner = 0;     // who drew it, and its place among that owner's quads
  uint32_t seq = 0;
  SDL_Rect clip{0, 0, 0, 0};    // output pixels; w <= 0 means none
  SDL_Rect bounds{0, 0, 0, 0};  // the output pixels it may touch, clip applied; w <= 0: none
};

// Collects textured quads in output pixels and draws each run of quads that share a texture with
// one SDL_RenderGeometry call. A null texture draws plain coloured quads.
//
// On SDL's software renderer a turned quad is drawn as two triangles by a rasteriser whose 32-bit
// texture maths overflow on large triangles far into a texture page; such quads are cut to the
// output and into smaller triangles first (see Flush), and every vertex is rounded to a whole
// pixel and texel, as that renderer would otherwise truncate them. Other renderers get the quads
// as they are.
class SpriteBatch {
 public:
  explicit SpriteBatch(SDL_Renderer* renderer = nullptr) { SetRenderer(renderer); }
  void SetRenderer(SDL_Renderer* renderer);

  // Four vertices to fill, in order around the quad (the diagonal is 0-2). Valid until the next
  // call.
  SDL_Vertex* AddQuad(SDL_Texture* texture) {
    if (recording_) return Record(texture);
    if (quads_ > 0 && texture != texture_) Flush();
    texture_ = texture;
    size_t needed = (quads_ + 1) * 4;
    if (vertices_.size() < needed) vertices_.resize(needed * 2);
    return &vertices_[quads_++ * 4];
  }
  void Flush();
  bool Software() const { return software_; }

  // While recording, quads are kept with their owner and clip instead of drawn.
  void BeginRecord();
  // Who draws the quads that follow; each owner's quads are numbered from 0.
  void SetOwner(uint64_t owner) {
    owner_ = owner;
    seq_ = 0;
  }
  void SetRecordClip(const SDL_Rect& clip) { recordClip_ = clip; }
  // Ends recording: the frame's quads in order, with their bounds in an output of this size.
  std::vector<RecordedQuad>& EndRecord(int outputWidth, int outputHeight);
  bool Recording() const { return recording_; }

  // True when the software renderer copies the quad as a stretched (or mirrored) rectangle: its
  // pixels then depend on where a clip cuts it, so it is drawn either whole or not at all.
  bool StretchedCopy(const SDL_Vertex* quad, SDL_Texture* texture) const;

  // Code that writes a texture's pixels after it was drawn says so, so that the quads drawn
  // with it count as changed. New textures need not.
  static void TextureChanged(SDL_Texture* texture);
  // The texture's content stamp: the same until its pixels change or it is replaced.
  static uintptr_t ContentStamp(SDL_Texture* texture);

  int DrawCalls() const { return drawCalls_; }
  int Quads() const { return totalQuads_; }
  void ResetStats() {
    drawCalls_ = 0;
    totalQuads_ = 0;
  }

 private:
  // The software renderer's draw of the pending quads: quads it would get wrong are replaced by
  // smaller triangles, each with vertices of its own.
  void DrawSoftware(size_t indexCount);
  // Upright sprites drawn at their own size go on whole pixels and texel centres.
  void SnapForAccelerated();
  // One SDL_RenderGeometry call; the first failure is logged.
  void Submit(const SDL_Vertex* vertices, size_t vertexCount, const int* indices,
              size_t indexCount);
  SDL_Vertex* Record(SDL_Texture* texture);

  SDL_Renderer* renderer_ = nullptr;
  bool software_ = false;
  SDL_Texture* texture_ = nullptr;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  size_t quads_ = 0;
  int drawCalls_ = 0;
  int totalQuads_ = 0;
  bool failed_ = false;
  // The software path's vertex and index lists.
  std::vector<SDL_Vertex> cutVertices_;
  std::vector<int> cutIndices_;
  bool recording_ = false;
  uint64_t owner_ = 0;
  uint32_t seq_ = 0;
  SDL_Rect recordClip_{0, 0, 0, 0};
  std::vector<RecordedQuad> recorded_;
};

// 0..1 colour channel to a byte.
inline Uint8 ColorByte(float v) {
  return static_cast<Uint8>((v <= 0 ? 0.0f : v >= 1 ? 1.0f : v) * 255.0f + 0.5f);
}

}  // namespace platform

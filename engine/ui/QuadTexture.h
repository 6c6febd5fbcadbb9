#pragma once
#include <memory>

namespace hm {

class Texture;
struct UiQuad;

// The renderer's texture of a quad's font atlas or sprite, made on first use; null for a plain colour.
std::shared_ptr<Texture> QuadTexture(const UiQuad& q);

}  // namespace hm

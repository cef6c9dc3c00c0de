#pragma once
// The logo picture of the brand overlay: which file it comes from, when to look again, and its
// mipmapped texture.
#include <GL/glew.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brand {

// Owned by one effect instance; used on its render thread with the GL context current.
class BrandLogo {
 public:
  static constexpr int kTextureUnit = 13;
  // Seconds between two looks at an unchanged source.
  static constexpr double kCheckInterval = 2.0;
  // Files larger than this are not read.
  static constexpr size_t kMaxFileBytes = 67108863;

  using FolderList = std::function<std::vector<std::string>()>;

  BrandLogo() = default;
  BrandLogo(const BrandLogo&) = delete;
  BrandLogo& operator=(const BrandLogo&) = delete;

  // Looks at the source when it is due (every kCheckInterval seconds of the steady clock `now`,
  // and at once when `cleanedParam` changes) and reloads the picture when the chosen file, its size
  // or its modification time changed. An empty `cleanedParam` searches the brand folders that
  // `folders` lists. Whatever fails leaves a transparent 1 x 1 texture and no logo.
  void updateLogo(const std::string& cleanedParam, double now, const FolderList& folders);

  // Deletes the texture and forgets the loaded file, so the next update loads again.
  void release();

  GLuint texture() const { return logoTexture; }
  bool loaded() const { return hasLogo; }
  // Source width / height of the loaded picture.
  float aspect() const { return logoAspect; }
  // Height of the uploaded texture's level 0.
  int height() const { return logoHeight; }
  const std::string& path() const { return loadedPath; }

  // The file names tried in each brand folder, in order.
  static const std::vector<std::string>& fileNames();

 private:
  void Reload(const std::string& path, int64_t stamp);
  void Upload(int width, int height, const uint8_t* rgba);

  GLuint logoTexture = 0;
  bool hasLogo = false;
  float logoAspect = 1.0f;
  int logoHeight = 1;
  std::string lastLogoParam;
  std::string loadedPath;
  int64_t loadedStamp = -1;
  double nextLogoCheck = 0.0;
};

}  // namespace brand

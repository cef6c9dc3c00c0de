/*
 * Keeps a GL texture in step with a logo chosen either by a path parameter or as the first known
 * logo file found in a list of folders, checking at most once per interval. updateLogo picks the
 * current file and calls Reload only when the path or the file stamp has changed. Reload reads and
 * decodes the file and uploads either the picture or a transparent pixel; Upload creates the
 * texture on first use. release deletes the texture and clears the state, so the next updateLogo
 * loads again.
 */
#include "BrandLogo.h"

#include "BrandFolders.h"
#include "FileSystem.h"
#include "LogoPicture.h"

namespace brand {

const std::vector<std::string>& BrandLogo::fileNames() {
  static const std::vector<std::string> names = {"logo.png", "Logo.png",  "LOGO.png",
                                                 "logo.jpg", "logo.jpeg", "Logo.jpg"};
  return names;
}

void BrandLogo::updateLogo(const std::string& cleanedParam, double now, const FolderList& folders) {
  // The check is skipped only when the parameter is unchanged, a texture exists and the interval
  // has not passed. A new parameter is checked at once.
  if (cleanedParam == lastLogoParam && logoTexture != 0 && now < nextLogoCheck) return;
  lastLogoParam = cleanedParam;
  nextLogoCheck = now + kCheckInterval;

  std::string candidate;
  int64_t stamp = 0;
  if (!cleanedParam.empty()) {
    candidate = cleanedParam;
    stamp = platform::fileStamp(candidate);
  } else if (folders) {
    // Folders are tried in order, and within each folder the names in fileNames order. The first
    // file with a non-zero stamp wins.
    for (const std::string& folder : folders()) {
      for (const std::string& name : fileNames()) {
        stamp = platform::fileStamp(folder + name);
        if (stamp != 0) {
          candidate = folder + name;
          break;
        }
      }
      if (stamp != 0) break;
    }
    if (stamp == 0) candidate.clear();
  }
  // The same path with the same stamp keeps the current texture. A file rewritten in place changes
  // its stamp and reloads.
  if (logoTexture != 0 && candidate == loadedPath && stamp == loadedStamp) return;
  Reload(candidate, stamp);
}

void BrandLogo::Reload(const std::string& path, int64_t stamp) {
  loadedPath = path;
  loadedStamp = stamp;
  // A stamp of 0 means no file was found, which leads straight to the transparent pixel.
  if (stamp != 0) {
    if (auto bytes = platform::ReadRegularFile(path, kMaxFileBytes)) {
      if (auto picture = decodeLogo(bytes->data(), bytes->size())) {
        Upload(picture->width, picture->height, picture->rgba.data());
        hasLogo = true;
        logoAspect = float(picture->sourceWidth) / float(picture->sourceHeight);
        logoHeight = picture->height;
        return;
      }
    }
  }
  // A failure still uploads a 1x1 transparent texture, so logoTexture becomes non-zero and the
  // early return above can apply.
  const uint8_t transparent[4] = {0, 0, 0, 0};
  Upload(1, 1, transparent);
  hasLogo = false;
  logoAspect = 1.0f;
  logoHeight = 1;
}

void BrandLogo::Upload(int width, int height, const uint8_t* rgba) {
  glActiveTexture(GL_TEXTURE0 + kTextureUnit);
  if (logoTexture == 0) glGenTextures(1, &logoTexture);
  glBindTexture(GL_TEXTURE_2D, logoTexture);
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // An alignment of 1 lets rows of any width upload tightly packed. The saved value is restored
  // afterwards, so other uploads keep their setting.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE1);
}

void BrandLogo::release() {
  if (logoTexture != 0) glDeleteTextures(1, &logoTexture);
  logoTexture = 0;
  hasLogo = false;
  loadedPath.clear();
  loadedStamp = -1;
  nextLogoCheck = 0.0;
}

}  // namespace brand

// Tracking quality: synthetic clips made from the bundled photos go through the plug-in with
// zolfx render --tracks, in synchronous (offline) and live (--async) detection, and the exported
// tracks are compared with where the faces truly are.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "FrameSink.h"
#include "LibAv.h"
#include "TrackingClips.h"

namespace {

using trackbench::Clip;
using trackbench::TrueFace;

// A tracked face in pixels with y down, converted from the exported box of fractions with y up.
struct TrackedBox {
  int id;
  double cx, cy, width;  // pixels, y down
};

// The tracks zolfx exported: one line per frame, boxes in frame coordinates with y up.
std::vector<std::vector<TrackedBox>> ReadTracks(const std::string& path) {
  std::vector<std::vector<TrackedBox>> frames;
  // Captures the id and the four box numbers x0, y0, x1, y1. The alpha and score fields must be
  // present but are not kept.
  const std::regex face(
      R"(\{"id":(\d+),"alpha":[-0-9.e]+,"score":[-0-9.e]+,"box":\[([-0-9.e]+),([-0-9.e]+),([-0-9.e]+),([-0-9.e]+)\])");
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<TrackedBox> boxes;
    for (std::sregex_iterator it(line.begin(), line.end(), face), end; it != end; ++it) {
      const auto& m = *it;
      const double x0 = std::stod(m[2]), y0 = std::stod(m[3]), x1 = std::stod(m[4]), y1 = std::stod(m[5]);
      // For example, y0 = 0.4 and y1 = 0.6 give a centre of 0.5, so (1 - 0.5) * 180 = 90 px. The
      // width comes from the x extent only.
      boxes.push_back({std::stoi(m[1]), (x0 + x1) / 2 * trackbench::kWidth, (1 - (y0 + y1) / 2) * trackbench::kHeight,
                       (x1 - x0) * trackbench::kWidth});
    }
    // A line with no face still pushes an empty frame, which keeps frame indices aligned with the
    // clip's frames.
    frames.push_back(boxes);
  }
  return frames;
}

struct Quality {
  double jitterRms = 0;  // frame-to-frame change of the tracking error, px
  int idSwitches = 0;
  double lagMedian = 0, lagMax = 0;  // distance of the tracked centre from the true one, px
  int framesLost = 0, framesVisible = 0;
  int falseTracks = 0;  // tracks never near a true face
};

// Each true face takes the nearest track whose centre lies within one face width of its own,
// nearest pairs first.
std::vector<int> Match(const std::vector<TrueFace>& truth, const std::vector<TrackedBox>& tracks) {
  std::vector<int> match(truth.size(), -1);
  std::vector<std::tuple<double, size_t, size_t>> pairs;
  for (size_t t = 0; t < truth.size(); ++t)
    for (size_t k = 0; k < tracks.size(); ++k) {
      const double d = std::hypot(tracks[k].cx - truth[t].CentreX(), tracks[k].cy - truth[t].CentreY());
      if (d < truth[t].Width()) pairs.emplace_back(d, t, k);
    }
  // Tuples sort by distance first, so the greedy pass below takes the closest pairs first. Each
  // track can go to at most one face.
  std::sort(pairs.begin(), pairs.end());
  std::set<size_t> used;
  for (const auto& [d, t, k] : pairs)
    if (match[t] < 0 && !used.count(k)) {
      match[t] = static_cast<int>(k);
      used.insert(k);
    }
  return match;
}

Quality Measure(const Clip& clip, const std::vector<std::vector<TrackedBox>>& tracks) {
  Quality q;
  std::vector<double> lags;
  double jitterSum = 0;
  int jitterCount = 0;
  // The face count comes from the first frame, relying on every frame having as many entries. With
  // an empty truth, as in the cat clip, nothing is matched and only false tracks are counted.
  const size_t faces = clip.truth.empty() ? 0 : clip.truth[0].size();
  std::vector<int> lastId(faces, -1);
  std::vector<double> lastErrX(faces), lastErrY(faces);
  std::vector<bool> lastMatched(faces, false);
  std::set<int> allIds, trueIds;
  // Stops at the shorter of the truth and the tracks, so a short tracks file measures fewer
  // frames.
  for (size_t f = 0; f < clip.truth.size() && f < tracks.size(); ++f) {
    const auto& truth = clip.truth[f];
    for (const TrackedBox& b : tracks[f]) allIds.insert(b.id);
    const std::vector<int> match = Match(truth, tracks[f]);
    for (size_t t = 0; t < faces; ++t) {
      const bool matched = match[t] >= 0;
      // The id is recorded even for a hidden face, so a track sitting where that face is does not
      // count as false.
      if (matched) trueIds.insert(tracks[f][match[t]].id);
      // A hidden frame breaks the jitter chain but keeps lastId, so a new id after the face is
      // covered counts as a switch.
      if (!truth[t].visible) {
        lastMatched[t] = false;
        continue;
      }
      ++q.framesVisible;
      if (!matched) {
        ++q.framesLost;
        lastMatched[t] = false;
        continue;
      }
      const TrackedBox& b = tracks[f][match[t]];
      const double ex = b.cx - truth[t].CentreX(), ey = b.cy - truth[t].CentreY();
      lags.push_back(std::hypot(ex, ey));
      // Jitter is taken only between consecutive matched visible frames, as the squared change of
      // the error vector.
      if (lastMatched[t]) {
        jitterSum += (ex - lastErrX[t]) * (ex - lastErrX[t]) + (ey - lastErrY[t]) * (ey - lastErrY[t]);
        ++jitterCount;
      }
      if (lastId[t] >= 0 && lastId[t] != b.id) ++q.idSwitches;
      lastId[t] = b.id;
      lastErrX[t] = ex;
      lastErrY[t] = ey;
      lastMatched[t] = true;
    }
  }
  q.jitterRms = jitterCount ? std::sqrt(jitterSum / jitterCount) : 0.0;
  if (!lags.empty()) {
    std::sort(lags.begin(), lags.end());
    // For an even count this takes the upper middle: with 4 lags, index 2.
    q.lagMedian = lags[lags.size() / 2];
    q.lagMax = lags.back();
  }
  // A false track is an id that was never matched to any true face in any frame.
  for (int id : allIds) q.falseTracks += trueIds.count(id) ? 0 : 1;
  return q;
}

bool WriteClip(const Clip& clip, const std::string& path) {
  zolfx::OutputFormat format;
  std::string error;
  // A time base of 1/fps makes one tick per frame, so the frame index f is its timestamp.
  const zolfx::Rational rate{trackbench::kFps, 1};
  std::unique_ptr<zolfx::FrameSink> sink;
  bool ok =
      zolfx::ChooseOutputFormat(path, "", format, error) &&
      (sink = zolfx::OpenSink({path, format, trackbench::kWidth, trackbench::kHeight, rate, {1, rate.num}, nullptr},
                              error)) != nullptr;
  // Writing stops at the first failure, and its error is printed once below.
  for (size_t f = 0; ok && f < clip.frames.size(); ++f)
    ok = sink->Write(zolfx::ToHostPixels(clip.frames[f]), static_cast<int64_t>(f), error);
  if (ok) ok = sink->Finish(error);
  if (!ok) std::fprintf(stderr, "tracking_bench: %s\n", error.c_str());
  return ok;
}

// Renders a clip through the plug-in and returns its tracks; `live` detects as a live host does.
std::vector<std::vector<TrackedBox>> Track(const std::string& clipPath, const std::string& tracksPath, bool live) {
  // The plug-in's stderr is discarded. Live mode only adds --async.
  const std::string command = std::string(ZOL_ZOLFX_PATH) + " render --in " + clipPath + " --tracks " + tracksPath +
                              " --set Style=Surveillance" + (live ? " --async" : "") + " 2>/dev/null";
  const int status = std::system(command.c_str());
  // Any abnormal or non-zero exit ends the whole benchmark.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "tracking_bench: failed: %s\n", command.c_str());
    std::exit(1);
  }
  return ReadTracks(tracksPath);
}

}  // namespace

int main() {
  // An overwrite flag of 0 keeps a value already set in the environment.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  const std::vector<Clip> clips = trackbench::MakeClips(std::string(ZOL_SOURCE_DIR) + "/samples");
  char folderTemplate[] = "/tmp/zol_tracking_XXXXXX";
  // mkdtemp fills in the XXXXXX in place, which is why the template is a writable array.
  const std::string folder = mkdtemp(folderTemplate);
  std::printf("Tracking quality, %dx%d clips at %d fps, style Surveillance, default parameters.\n", trackbench::kWidth,
              trackbench::kHeight, trackbench::kFps);
  std::printf(
      "A track is on a face while its centre is within one face width of the true centre. Jitter: RMS\n"
      "of the frame-to-frame change of the tracking error. Lag: distance of the tracked centre from the\n"
      "true one. Lost: frames where a visible face has no track on it. False: tracks never on a face.\n\n");
  std::printf(
      "| Clip | Mode | Frames | Jitter RMS px | ID switches | Lag median px | Lag max px | Frames lost | False tracks "
      "|\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  // The sync pass runs first and writes every clip file. The live pass reuses those files, so this
  // loop order matters. tracks.jsonl is overwritten on each run.
  for (const bool live : {false, true})
    for (size_t i = 0; i < clips.size(); ++i) {
      const std::string clipPath = folder + "/clip" + std::to_string(i) + ".mkv";
      if (!live && !WriteClip(clips[i], clipPath)) return 1;
      const auto tracks = Track(clipPath, folder + "/tracks.jsonl", live);
      const Quality q = Measure(clips[i], tracks);
      std::printf("| %s | %s | %zu | %.2f | %d | %.1f | %.1f | %d of %d | %d |\n", clips[i].name.c_str(),
                  live ? "live" : "sync", clips[i].frames.size(), q.jitterRms, q.idSwitches, q.lagMedian, q.lagMax,
                  q.framesLost, q.framesVisible, q.falseTracks);
      std::fflush(stdout);
    }
  // Removes the clips and tracks, but only on a normal finish. The early returns and exits above
  // leave the folder behind.
  std::filesystem::remove_all(folder);
  return 0;
}

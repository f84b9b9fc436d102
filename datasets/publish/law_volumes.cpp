#include "law_volumes.h"

#include <string_view>

#include "code_files.h"

namespace qv::datasets {

namespace {

bool IsTopLevel(const LawTopic& topic) { return topic.key.find('-') == std::string::npos; }

int Digits(std::size_t n) {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

// The topic under top-level number `number`: only the first component of its key changes.
LawTopic Renumbered(const LawTopic& topic, std::size_t number) {
  LawTopic copy = topic;
  const std::size_t dash = topic.key.find('-');
  std::string key = std::to_string(number);
  if (dash != std::string::npos) key.append(topic.key, dash);
  copy.key = std::move(key);
  return copy;
}

// One top-level topic with its subtree: topics [begin, end) of the law.
struct Division {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t sizeAsFirst = 0;  // its data text when it is topic 1
  std::size_t markers = 0;      // one per topic without children, each holding the top-level number

  std::size_t SizeAt(std::size_t number) const {
    return sizeAsFirst + markers * static_cast<std::size_t>(Digits(number) - 1);
  }
};

std::string ArticleLabel(const std::string& title) {
  constexpr std::string_view kArt = "Art.";
  if (!title.starts_with(kArt)) return {};
  std::string_view label = std::string_view(title).substr(kArt.size());
  while (!label.empty() && (label.front() == ' ' || label.back() == ' ' || label.back() == '.')) {
    if (label.front() == ' ') {
      label.remove_prefix(1);
    } else {
      label.remove_suffix(1);
    }
  }
  return std::string(label);
}

}  // namespace

LawVolumesResult SplitLawIntoVolumes(const LawCode& code, std::size_t limit) {
  LawVolumesResult result;
  std::vector<Division> divisions;
  for (std::size_t i = 0; i < code.topics.size(); ++i) {
    if (IsTopLevel(code.topics[i]) || divisions.empty()) divisions.push_back(Division{i, i, 0, 0});
    divisions.back().end = i + 1;
  }

  // Each division is built once, as topic 1; its size at any other number follows from it.
  std::size_t whole = 0;
  for (std::size_t d = 0; d < divisions.size(); ++d) {
    Division& division = divisions[d];
    LawCode alone;
    for (std::size_t i = division.begin; i < division.end; ++i) {
      alone.topics.push_back(Renumbered(code.topics[i], 1));
      if (!code.topics[i].hasChildren) ++division.markers;
    }
    std::vector<MissingCharacter> missing;
    division.sizeAsFirst = BuildCodeFiles(alone, missing).data.size();
    whole += division.SizeAt(d + 1);
    if (division.sizeAsFirst > limit) {
      const LawTopic& top = code.topics[division.begin];
      result.error = "o tópico de primeiro nível «" + top.title + "» sozinho teria " +
                     std::to_string(division.sizeAsFirst) + " bytes de texto, mais do que cabe num volume (" +
                     std::to_string(limit) + "); divida-o em mais de um título \"##\" na fonte";
      result.errorLine = top.line;
      return result;
    }
  }
  if (whole <= limit) {
    result.volumes.push_back(LawVolume{code, {}, {}});
    return result;
  }

  // Greedy is fewest: a division never grows by starting a later volume, where its number is smaller.
  std::size_t first = 0;
  while (first < divisions.size()) {
    std::size_t size = 0;
    std::size_t last = first;
    while (last < divisions.size()) {
      const std::size_t next = divisions[last].SizeAt(last - first + 1);  // numbered within the volume
      if (size + next > limit) break;
      size += next;
      ++last;
    }
    LawVolume volume;
    volume.code.name = code.name;
    for (std::size_t d = first; d < last; ++d) {
      for (std::size_t i = divisions[d].begin; i < divisions[d].end; ++i) {
        const LawTopic& topic = code.topics[i];
        volume.code.topics.push_back(Renumbered(topic, d - first + 1));
        if (const std::string label = ArticleLabel(topic.title); !label.empty()) {
          if (volume.firstArticle.empty()) volume.firstArticle = label;
          volume.lastArticle = label;
        }
      }
    }
    result.volumes.push_back(std::move(volume));
    first = last;
  }
  return result;
}

std::string VolumeName(const std::string& nameUtf8, const LawVolume& volume, int number) {
  if (volume.firstArticle.empty()) return nameUtf8 + " \u2014 parte " + std::to_string(number);
  if (volume.firstArticle == volume.lastArticle) return nameUtf8 + " \u2014 art. " + volume.firstArticle;
  return nameUtf8 + " \u2014 arts. " + volume.firstArticle + " a " + volume.lastArticle;
}

}  // namespace qv::datasets

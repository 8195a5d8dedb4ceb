// The parsed form of a layout (internal to the layout module): a tree of
// items in the order of the notation, repeat groups holding their own items.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "records/layout.h"

namespace ph {

struct LayoutItem {
  enum class Kind {
    kText,   // "text": bytes
    kSkip,   // nX: count
    kTab,    // Tc: count = c
    kSlash,  // /
    kOpen,   // $
    kScale,  // 1P
    kA,      // A
    kI,      // Iw: width
    kF,      // Fw.d: width, decimals
    kE,      // Ew.d: width, decimals
    kG,      // Gw.d: width, decimals
    kGroup,  // r( ... ): count = r, group
  };
  Kind kind = Kind::kText;
  int count = 0;
  int width = 0;
  int decimals = 0;
  std::string bytes;
  std::vector<LayoutItem> group;

  bool consumesValue() const {
    return kind == Kind::kA || kind == Kind::kI || kind == Kind::kF || kind == Kind::kE ||
           kind == Kind::kG;
  }
};

struct Layout::Items {
  std::vector<LayoutItem> top;    // the top-level items
  std::size_t reversion = 0;      // index in top where surplus values restart
  bool reversionHasEdit = false;  // the items from there on consume a value
  bool endsOpen = false;          // the last item is $
  std::string notation;           // as written, for messages
};

}  // namespace ph

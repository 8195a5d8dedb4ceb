// Screen primitives: the 1-based cursor and text operations on the 80 x 25
// cell screen, scrolling and clearing. Texts are CP866 bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/run_state.h"

namespace ph {

void getCursor(Run& r, Integer& row, Integer& col);
void saveCursor(Run& r);
void restoreCursor(Run& r);
void gotoRowCol(Run& r, Integer row, Integer col);
void moveCursor(Run& r, Integer rowStep, Integer col);
void putCell(Run& r, std::uint8_t ch, Integer attr);
void putChar(Run& r, Integer attr, std::uint8_t ch);
void putText(Run& r, Integer attr, std::string_view text);
void putTextAt(Run& r, Integer attr, Integer row, Integer col, std::string_view text);
void putCharAt(Run& r, std::uint8_t ch, Integer attr, Integer row, Integer col);
// Character in the low byte, attribute in the high byte.
Integer readCell(Run& r);
void writeCell(Run& r, Integer cell);
Integer attrAtCursor(Run& r);
void scrollUp(Run& r, Integer n);
void scrollToRow(Run& r, Integer limit);
void clearScreen(Run& r);

}  // namespace ph

// Screen primitives: the 1-based cursor and text operations on the 80 x 25
// cell screen, scrolling and clearing. Texts are CP866 bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "terminal/screen.h"

namespace ph {

void getCursor(Screen& r, Integer& row, Integer& col);
void saveCursor(Screen& r);
void restoreCursor(Screen& r);
void gotoRowCol(Screen& r, Integer row, Integer col);
void moveCursor(Screen& r, Integer rowStep, Integer col);
void putCell(Screen& r, std::uint8_t ch, Integer attr);
void putChar(Screen& r, Integer attr, std::uint8_t ch);
void putText(Screen& r, Integer attr, std::string_view text);
void putTextAt(Screen& r, Integer attr, Integer row, Integer col, std::string_view text);
void putCharAt(Screen& r, std::uint8_t ch, Integer attr, Integer row, Integer col);
// Character in the low byte, attribute in the high byte.
Integer readCell(Screen& r);
void writeCell(Screen& r, Integer cell);
Integer attrAtCursor(Screen& r);
void scrollUp(Screen& r, Integer n);
void scrollToRow(Screen& r, Integer limit);
void clearScreen(Screen& r);

}  // namespace ph

// The EPUB kit's kit-wide style state: the style tables, the empty style, the
// default style that is the last source of every style content receives, the
// tag actions of the chapter parser, and the built-in style sheet that every
// book parses before its own sheets.
//
// The state is built by the kit's first start and freed by its last stop; in
// between it is only read, by any number of books, without a lock.
#pragma once

#include "epub/css/EKStyle.h"
#include "epub/css/EKStyleTables.h"

class EKTagActionTable;

// Builds the tables, the empty style and the default style, unless they were
// built before; answers whether the (earlier) build succeeded.
bool InitStyleTables();
// Frees the kit-wide style state; a later InitStyleTables builds anew.
void FreeStyleTables();

// The kit-wide objects, or null while they are not built.
const EKStyle* GetEmptyStyle();
const EKStyle* GetDefaultStyle();
const EKStyleTables* GetStyleTables();
const EKTagActionTable* GetTagActions();

// The built-in style sheet: 40 rules on one line, parsed by every book under
// kEKDefaultSheetPath with sheet key 0.
extern const wchar_t kEKDefaultStyleSheet[];
inline constexpr wchar_t kEKDefaultSheetPath[] = L"@DefaultCSS";

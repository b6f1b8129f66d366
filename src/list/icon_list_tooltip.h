// The icon list's tooltip: the problems the theme audit found in a row's file, in words.
#pragma once
#include "audit/core/check_findings.h"

#include <string>

// The tooltip of a row, as UTF-8: one line per finding, "" when there is none. folder is
// the walked folder; paths below it are shown from "…/" on.
std::string RowProblemsText(const CheckFindings& findings, const std::string& folder);
// Gives IconList its tooltips, from App.IconFindings.
void ConnectIconListTooltip();

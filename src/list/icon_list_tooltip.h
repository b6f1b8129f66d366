// The icon list's tooltip: the problems the theme audit found in a row's file, in words.
#pragma once
#include "audit/core/check_findings.h"

#include <string>

// The tooltip of a row, as UTF-8: one line per finding, "" when there is none. folder is
// the walked folder; paths below it are shown from "…/" on. rowFile is the row's own path,
// which a clash names the toolkits of.
std::string RowProblemsText(const CheckFindings& findings, const std::string& folder, const std::string& rowFile);
// Gives IconList its tooltips, from App.IconFindings.
void ConnectIconListTooltip();

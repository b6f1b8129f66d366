// The text of the LICENSE file, compiled into the program.
#pragma once

extern const char LicenceText[];

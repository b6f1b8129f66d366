# Turns the text file INPUT into a zero-terminated char array named SYMBOL in OUTPUT, so the
# program shows the file's exact bytes.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n"
                     "extern const char ${SYMBOL}[] = {${bytes}0x00};\n")

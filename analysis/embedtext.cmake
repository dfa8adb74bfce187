# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name -P embedtext.cmake
# Writes a C++ source holding the bytes of INPUT as
#   namespace helixor::analysis { extern const unsigned char SYMBOL[]; extern const unsigned long SYMBOLSize; }
# as a byte array rather than a string literal, which some compilers cap in length.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT} by embedtext.cmake; do not edit.\n"
  "namespace helixor::analysis {\n"
  "extern const unsigned char ${SYMBOL}[];\n"
  "extern const unsigned long ${SYMBOL}Size;\n"
  "const unsigned char ${SYMBOL}[] = {\n${bytes}0x00};\n"
  "const unsigned long ${SYMBOL}Size = ${size};\n"
  "} // namespace helixor::analysis\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")

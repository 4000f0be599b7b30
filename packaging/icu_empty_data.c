/* An empty ICU data package, shipped in the wheel in place of the 30 MB ICU data library.
 *
 * The extension uses only ICU services whose tables are compiled into the ICU common library
 * (NFC normalisation, root-locale case mapping, character properties, bidi). A lookup of any
 * packaged item (locales, break rules, converters) finds nothing here and fails with
 * U_MISSING_RESOURCE_ERROR instead of reading a table; the wheel's test run shows that no query
 * needs one. Built as libicudata.so.<ICU major> by scripts/build_wheel.sh. */
#include <stdint.h>
#include <unicode/udata.h>
#include <unicode/utypes.h>

typedef struct {
  uint16_t header_size;
  uint8_t magic1;
  uint8_t magic2;
  UDataInfo info;
  char padding[8];
  uint32_t count;
  uint32_t reserved;
  uint32_t toc[4];
} EmptyPackage;

U_CAPI const EmptyPackage U_ICUDATA_ENTRY_POINT = {
    32,
    0xda,
    0x27,
    {sizeof(UDataInfo),
     0,
     U_IS_BIG_ENDIAN,
     U_CHARSET_FAMILY,
     sizeof(UChar),
     0,
     {0x54, 0x6f, 0x43, 0x50} /* "ToCP": a table of contents */,
     {1, 0, 0, 0},
     {0, 0, 0, 0}},
    {0},
    0, /* no entries */
    0,
    {0, 0, 0, 0}};

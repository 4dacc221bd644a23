// The Ogg Vorbis decoder's code (stb_vorbis, Debian's libstb-dev), compiled once.
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

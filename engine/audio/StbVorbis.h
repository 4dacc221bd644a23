// The Ogg Vorbis decoder's declarations (stb_vorbis, Debian's libstb-dev); its code is
// compiled once, in StbVorbis.cpp.
#pragma once

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>
#undef STB_VORBIS_HEADER_ONLY

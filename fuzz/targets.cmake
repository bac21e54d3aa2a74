# The fuzz targets, one per reader of untrusted input (fuzz/NAME.cpp).
set(PAVEK_FUZZ_TARGETS gamedata storage rules xtext xbinary bmp png jpeg wave ogg ini savedata
                       ranking-reply ranking-request world)

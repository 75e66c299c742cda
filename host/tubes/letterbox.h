#pragma once
// The picture as large as the window allows with the 4:3 shape of a VGA monitor, centred on
// black bars: a screen saver fills whatever window it is given, so unlike vornapc's own
// window it does not keep to whole multiples.
#include "host/render/scaling.h"

namespace host::tubes {

render::ScaleLayout letterboxLayout(int windowWidth, int windowHeight, int pictureWidth,
                                    int pictureHeight);

}  // namespace host::tubes

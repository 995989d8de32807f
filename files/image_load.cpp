// (Stand-in until the image load lands.)
#include "files/image_load.h"

void load_image(Text, uint16_t, uint16_t) {}

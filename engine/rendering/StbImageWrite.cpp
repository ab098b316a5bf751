// The image writer (PNG and TGA for textures and screenshots) is built here
// with the engine, so that the program does not load the system's stb library
// and with it the picture readers the engine refuses.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

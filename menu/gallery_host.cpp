/*
 * Defines the pointer through which menus reach their host, null at first.
 */
#include "menu/gallery_host.h"

CGalleryHost* g_galleryHost = nullptr;

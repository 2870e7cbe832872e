// The control ids of the colour dialog.
#pragma once

#define COLOR_HUESCROLL 700
#define COLOR_SATSCROLL 701
#define COLOR_LUMSCROLL 702 // the luminance bar
#define COLOR_HUE 703
#define COLOR_SAT 704
#define COLOR_LUM 705
#define COLOR_RED 706
#define COLOR_GREEN 707
#define COLOR_BLUE 708
#define COLOR_CURRENT 709 // the Color|Solid sample
#define COLOR_RAINBOW 710 // the hue and saturation spectrum
#define COLOR_SAVE 711
#define COLOR_ADD 712 // "Add to Custom Colors"
#define COLOR_SOLID 713
#define COLOR_TUNE 714
#define COLOR_SCHEMES 715
#define COLOR_ELEMENT 716
#define COLOR_SAMPLES 717
#define COLOR_PALETTE 718
#define COLOR_MIX 719 // "Define Custom Colors >>"
#define COLOR_BOX1 720 // the basic colours
#define COLOR_CUSTOM1 721 // the custom colours

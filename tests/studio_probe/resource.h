// The probe add-in's resources.
#pragma once

#define IDR_PROBE_MEDIUM 128
#define IDR_PROBE_LARGE 129
#define IDS_PROBE_DESCRIPTION 1
#define IDS_RIVAL_DESCRIPTION 2

// Ids of the setup wizard and of the sound-recording dialog in the resource module (setup.rc).
// Only #define lines: the resource compiler reads this file too.
#pragma once

// The sound-recording dialog: device and quality lists, the record, stop and play buttons.
#define IDD_RECORD_AUDIO 201
#define IDC_RA_RECORD 1260
#define IDC_RA_STOP 1261
#define IDC_RA_PLAY 1265
#define IDC_RA_DEVICE 1290
#define IDC_RA_QUALITY 1393
#define ID_HELP 57669
#define IDS_RA_HANDSET 1641
#define IDS_RA_SOUND_CARD 1642
#define IDS_RA_PLAY_FAILED 6430
#define IDS_RA_RECORD_FAILED 6431
#define IDS_RA_SAVE_FAILED 6456
#define IDS_RA_NO_SOUND_DEVICE 6497
#define IDS_RA_DEVICE_FAILED 6498
#define IDS_RA_SAVE_TITLE 2427
#define IDS_GREETING_PREFIX 1104
// Help contexts of the dialog and its controls.
#define HIDD_RECORD_AUDIO 126
#define HIDC_RA_PLAY 192
#define HIDC_RA_RECORD 193
#define HIDC_RA_DEVICE 197
#define HIDC_RA_QUALITY 198
#define HIDC_RA_STOP 199

// Ids of the test skin's resources, shared by its source and the tests that load it.
#pragma once

#define IDL_PHONE_IDLE 6000
#define IDC_CAPTION_AREA 5073
#define IDC_DISPLAY 5001
#define IDC_KEY_1 5010
#define IDC_KEY_2 5011
#define IDC_HANGUP 5020
#define IDS_TRANSPARENT_COLOUR 2107

// The characters the number fields and the password field accept.
#define IDS_SKIN_NUMBER_CHARS 2101
#define IDS_SKIN_PASSWORD_CHARS 2103

/*
 * Turns a touch-tone character into its code: '7' gives 7, '0' gives 10, unlisted ones 0.
 */
#include "platform/media/QRVTypes.h"

WPARAM QRVDigitCode(char digit)
{
    if (digit >= '1' && digit <= '9')
        return static_cast<WPARAM>(digit - '0');
    switch (digit) {
    case '0':
        return 10;
    case '*':
        return 11;
    case '#':
        return 12;
    default:
        return 0;
    }
}

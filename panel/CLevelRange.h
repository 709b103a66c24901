// CLevelRange: the range and value of a level control (slider, VU meter, LED bar). The value
// always lies in the range; an empty or reversed range is refused in favour of 0 to 100, so the
// controls' geometry never divides by zero.
#pragma once

#include <algorithm>

class CLevelRange
{
public:
    explicit CLevelRange(int nValue) : m_nValue(nValue) {}

    int Min() const { return m_nMin; }
    int Max() const { return m_nMax; }
    int Span() const { return m_nMax - m_nMin; }
    int Value() const { return m_nValue; }
    // The value's distance from the minimum.
    int Offset() const { return m_nValue - m_nMin; }

    void SetRange(int nMin, int nMax)
    {
        if (nMax <= nMin) {
            nMin = 0;
            nMax = 100;
        }
        m_nMin = nMin;
        m_nMax = nMax;
        SetValue(m_nValue);
    }
    void SetValue(int nValue) { m_nValue = std::clamp(nValue, m_nMin, m_nMax); }

private:
    int m_nMax = 100;
    int m_nMin = 0;
    int m_nValue;
};

// CT4CodeTrees: the code trees of the T.4 decoder, built once per process from the code words
// of ITU-T T.4: white runs and black runs (terminating codes 0-63, make-up codes 64-1728, the
// extended make-up codes 1792-2560 and EOL) and the two-dimensional modes.
#pragma once

#include <array>
#include <vector>

namespace kx {

class CT4CodeTrees
{
public:
    static constexpr int kInner = -2;
    static constexpr int kEol = -1;
    static constexpr int kNone = -1;

    // Mode values of the mode tree.
    enum Mode
    {
        Pass = 0,
        Horizontal = 1,
        VerticalL3 = 2,
        Vertical0 = 5,
        VerticalR3 = 8,
        Extension1D = 9,
        Extension2D = 10,
    };

    struct Node
    {
        std::array<int, 2> child{kNone, kNone};
        int value = kInner;
    };

    static constexpr int kFirstBits = 12;

    // The walk from the root over the next twelve bits (the first bit in bit 0): the node
    // reached and the bits it took, ending early at a code; 0 bits where the walk leaves the tree
    // within them.
    struct Walk
    {
        int node = 0;
        int bits = 0;
    };

    struct Tree
    {
        std::vector<Node> nodes; // the root is node 0
        std::array<Walk, 1 << kFirstBits> first{};
    };

    static const CT4CodeTrees& Get();

    const Tree& White() const { return m_white; }
    const Tree& Black() const { return m_black; }
    const Tree& Modes() const { return m_modes; }

private:
    CT4CodeTrees();

    Tree m_white;
    Tree m_black;
    Tree m_modes;
};

} // namespace kx

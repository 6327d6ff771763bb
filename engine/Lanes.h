#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// Lane types for computing several voices side by side. A lane performs exactly
// the IEEE operations the one-voice code performs, in the same order, so every
// lane's result is bit for bit the scalar result: the compiler is never allowed
// to reorder, fuse or approximate (no fast-math, no contraction).
//
// A group of lanes is a Pack of one or more registers of the machine's width.
// Each operation is issued once per register, one after the other, so a wide
// group runs several independent chains at once: that hides the long latency
// of the divisions, which one register alone would wait for.
namespace lanes
{
template <typename E, int n> struct MakeVector
{
    typedef E type __attribute__ ((vector_size (n * sizeof (E))));
};
template <typename E, int n> using Vector = typename MakeVector<E, n>::type;

template <typename V> using ElementOf = std::remove_cv_t<std::remove_reference_t<decltype (std::declval<V>()[0])>>;
template <typename V> constexpr int lanesOf = (int) (sizeof (V) / sizeof (ElementOf<V>));

// The signed integers as wide as a vector's elements: the type of its comparisons.
template <typename V>
using MaskOf = Vector<std::conditional_t<sizeof (ElementOf<V>) == 8, std::int64_t, std::int32_t>, lanesOf<V>>;

template <typename V, int n> struct Pack
{
    V part[n];
};

#define KIV_LANE inline __attribute__ ((always_inline))
#define KIV_LANE_LAMBDA __attribute__ ((always_inline))

// Element-wise operations on packs, with a second operand that is a pack or a
// scalar of exactly the element type (no silent narrowing of constants).
#define KIV_PACK_BINARY(op)                                                                                            \
    template <typename V, int n> KIV_LANE Pack<V, n> operator op (Pack<V, n> a, Pack<V, n> b)                          \
    {                                                                                                                  \
        _Pragma ("GCC unroll 16") for (int i = 0; i < n; ++i) a.part[i] = a.part[i] op b.part[i];                      \
        return a;                                                                                                      \
    }                                                                                                                  \
    template <typename V, int n> KIV_LANE Pack<V, n> operator op (Pack<V, n> a, ElementOf<V> b)                        \
    {                                                                                                                  \
        _Pragma ("GCC unroll 16") for (int i = 0; i < n; ++i) a.part[i] = a.part[i] op b;                              \
        return a;                                                                                                      \
    }                                                                                                                  \
    template <typename V, int n> KIV_LANE Pack<V, n> operator op (ElementOf<V> a, Pack<V, n> b)                        \
    {                                                                                                                  \
        _Pragma ("GCC unroll 16") for (int i = 0; i < n; ++i) b.part[i] = a op b.part[i];                              \
        return b;                                                                                                      \
    }                                                                                                                  \
    template <typename V, int n, typename T> KIV_LANE Pack<V, n>& operator op##= (Pack<V, n>& a, T b)                  \
    {                                                                                                                  \
        return a = a op b;                                                                                             \
    }

KIV_PACK_BINARY (+)
KIV_PACK_BINARY (-)
KIV_PACK_BINARY (*)
KIV_PACK_BINARY (/)
KIV_PACK_BINARY (&)
KIV_PACK_BINARY (|)
#undef KIV_PACK_BINARY

#define KIV_PACK_COMPARISON(op)                                                                                        \
    template <typename V, int n> KIV_LANE Pack<MaskOf<V>, n> operator op (Pack<V, n> a, Pack<V, n> b)                  \
    {                                                                                                                  \
        Pack<MaskOf<V>, n> r;                                                                                          \
        _Pragma ("GCC unroll 16") for (int i = 0; i < n; ++i) r.part[i] = (MaskOf<V>) (a.part[i] op b.part[i]);        \
        return r;                                                                                                      \
    }                                                                                                                  \
    template <typename V, int n> KIV_LANE Pack<MaskOf<V>, n> operator op (Pack<V, n> a, ElementOf<V> b)                \
    {                                                                                                                  \
        Pack<MaskOf<V>, n> r;                                                                                          \
        _Pragma ("GCC unroll 16") for (int i = 0; i < n; ++i) r.part[i] = (MaskOf<V>) (a.part[i] op b);                \
        return r;                                                                                                      \
    }

KIV_PACK_COMPARISON (<)
KIV_PACK_COMPARISON (<=)
KIV_PACK_COMPARISON (>)
KIV_PACK_COMPARISON (>=)
KIV_PACK_COMPARISON (==)
KIV_PACK_COMPARISON (!=)
#undef KIV_PACK_COMPARISON

template <typename V, int n> KIV_LANE Pack<V, n> operator- (Pack<V, n> a)
{
    _Pragma ("GCC unroll 16") for (int i = 0; i < n; ++i) a.part[i] = -a.part[i];
    return a;
}

// Logic on comparison results, written as for one voice's bools.
template <typename V, int n> KIV_LANE Pack<V, n> operator!(Pack<V, n> a)
{
    _Pragma ("GCC unroll 16") for (int i = 0; i < n; ++i) a.part[i] = ~a.part[i];
    return a;
}
template <typename V, int n> KIV_LANE Pack<V, n> operator&& (Pack<V, n> a, Pack<V, n> b)
{
    return a & b;
}
template <typename V, int n> KIV_LANE Pack<V, n> operator|| (Pack<V, n> a, Pack<V, n> b)
{
    return a | b;
}

// One voice at a time.
struct Scalar
{
    static constexpr int width = 1;
    using F = float;
    using D = double;
    using I = std::int32_t;
    using U = std::uint32_t;
    using FMask = bool;
    using DMask = bool;
};

// One field of n voices in storage.
template <typename E, int n> struct SlotArray
{
    E element[n] {};

    E& operator[] (int i) { return element[i]; }
    const E& operator[] (int i) const { return element[i]; }
    E* operator+ (int i) { return element + i; }
    const E* operator+ (int i) const { return element + i; }
};

template <typename T> constexpr bool isSlotArray = false;
template <typename E, int n> constexpr bool isSlotArray<SlotArray<E, n>> = true;

// Storage for n voices: each field of a lane type becomes an array with one
// element per voice, so that a group of neighbouring voices loads at once.
template <int n> struct Slots
{
    static constexpr int width = n;
    using F = SlotArray<float, n>;
    using D = SlotArray<double, n>;
    using I = SlotArray<std::int32_t, n>;
    using U = SlotArray<std::uint32_t, n>;
    using FMask = I;
    using DMask = SlotArray<std::int64_t, n>;
};

// Voices side by side in registers of partLanes lanes, parts registers for
// each value: floats, doubles and integers all keep a voice in the same lane.
template <int partLanes, int parts> struct Group
{
    static constexpr int width = partLanes * parts;
    using F = Pack<Vector<float, partLanes>, parts>;
    using D = Pack<Vector<double, partLanes>, parts>;
    using I = Pack<Vector<std::int32_t, partLanes>, parts>;
    using U = Pack<Vector<std::uint32_t, partLanes>, parts>;
    using FMask = I;
    using DMask = Pack<Vector<std::int64_t, partLanes>, parts>;
};

// The registers of a lane value, one by one.
template <typename T> constexpr int partsOf = 1;
template <typename V, int n> constexpr int partsOf<Pack<V, n>> = n;
template <typename T> KIV_LANE T& partOf (T& x, int)
{
    return x;
}
template <typename V, int n> KIV_LANE V& partOf (Pack<V, n>& x, int i)
{
    return x.part[i];
}
template <typename T> KIV_LANE T partOf (const T& x, int)
{
    return x;
}
template <typename V, int n> KIV_LANE V partOf (const Pack<V, n>& x, int i)
{
    return x.part[i];
}

// One lane of a lane value.
template <typename T> KIV_LANE auto laneOf (const T& x, int)
{
    return x;
}
template <typename V, int n> KIV_LANE auto laneOf (const Pack<V, n>& x, int lane)
{
    return x.part[lane / lanesOf<V>][lane % lanesOf<V>];
}
template <typename T, typename E> KIV_LANE void setLane (T& x, int, E value)
{
    x = value;
}
template <typename V, int n, typename E> KIV_LANE void setLane (Pack<V, n>& x, int lane, E value)
{
    x.part[lane / lanesOf<V>][lane % lanesOf<V>] = value;
}

// Conditional choice per lane: m is a comparison result of the same layout.
template <typename M, typename T> KIV_LANE T select (M m, T a, T b)
{
    return m ? a : b;
}
template <typename M, typename V, int n> KIV_LANE Pack<V, n> select (Pack<M, n> m, Pack<V, n> a, Pack<V, n> b)
{
    _Pragma ("GCC unroll 16") for (int i = 0; i < n; ++i) a.part[i] = m.part[i] ? a.part[i] : b.part[i];
    return a;
}

// Value conversion per lane (truncating toward zero from float to integer), or
// the same bits read as another type of the same width.
template <typename To, typename From> KIV_LANE To convert (From x)
{
    return (To) x;
}

template <typename To, typename From, int n> KIV_LANE To convert (Pack<From, n> x)
{
    using ToPart = std::remove_extent_t<decltype (To::part)>;
    static_assert (lanesOf<ToPart> == lanesOf<From>);
    To r;
    _Pragma ("GCC unroll 16") for (int i = 0; i < n; ++i) r.part[i] = __builtin_convertvector(x.part[i], ToPart);
    return r;
}

// The same bits as another type of the same layout.
template <typename To, typename From> KIV_LANE To reinterpret (From x)
{
    static_assert (sizeof (To) == sizeof (From));
    To r;
    std::memcpy (&r, &x, sizeof (r));
    return r;
}

// The integer lanes of a float layout and back.
template <typename F> struct IntLanes
{
    using I = std::int32_t;
    using U = std::uint32_t;
};
template <typename V, int n> struct IntLanes<Pack<V, n>>
{
    using I = Pack<MaskOf<V>, n>;
    using U = Pack<Vector<std::uint32_t, lanesOf<V>>, n>;
};

template <typename F> KIV_LANE typename IntLanes<F>::I truncateToInt (F x)
{
    return convert<typename IntLanes<F>::I> (x);
}

KIV_LANE float fabs (float x)
{
    return std::fabs (x);
}
template <typename V, int n> KIV_LANE Pack<V, n> fabs (Pack<V, n> x)
{
    static_assert (std::is_same_v<ElementOf<V>, float>);
    using I = Pack<MaskOf<V>, n>;
    return reinterpret<Pack<V, n>> (reinterpret<I> (x) & (ElementOf<MaskOf<V>>) 0x7fffffff);
}

// True where the sign bit is set (so -0 counts as negative).
KIV_LANE bool signBit (float x)
{
    return std::signbit (x);
}
template <typename V, int n> KIV_LANE Pack<MaskOf<V>, n> signBit (Pack<V, n> x)
{
    return reinterpret<Pack<MaskOf<V>, n>> (x) < (ElementOf<MaskOf<V>>) 0;
}

// The low 32 bits of a float truncated toward zero. The one-voice form goes
// through a 64-bit integer; the lanes may use 32 bits because every value
// they see lies below 2^31, where both give the same bits.
KIV_LANE std::uint32_t lowBitsOfTruncation (float x)
{
    return (std::uint32_t) (std::int64_t) x;
}
template <typename V, int n> KIV_LANE typename IntLanes<Pack<V, n>>::U lowBitsOfTruncation (Pack<V, n> x)
{
    return reinterpret<typename IntLanes<Pack<V, n>>::U> (truncateToInt (x));
}

// Loads a lane value (one element or a pack) from consecutive elements.
template <typename T, typename E> KIV_LANE T load (const E* p)
{
    static_assert (sizeof (T) % sizeof (E) == 0);
    T v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

template <typename E, typename T> KIV_LANE void store (E* p, T v)
{
    static_assert (sizeof (T) % sizeof (E) == 0);
    std::memcpy (p, &v, sizeof (v));
}

// The same value in every lane.
template <typename T> KIV_LANE T splat (T x)
{
    return x;
}
template <typename T, typename E> KIV_LANE std::enable_if_t<! std::is_arithmetic_v<T>, T> splat (E x)
{
    T r;
    for (auto& part : r.part)
        for (int i = 0; i < lanesOf<std::remove_reference_t<decltype (part)>>; ++i)
            part[i] = x;
    return r;
}

// Whether any lane of a comparison result is set.
KIV_LANE bool anyLane (bool m)
{
    return m;
}
template <typename V, int n> KIV_LANE bool anyLane (const Pack<V, n>& m)
{
    auto bits = m.part[0];
    _Pragma ("GCC unroll 16") for (int i = 1; i < n; ++i) bits = bits | m.part[i];
    for (int lane = 0; lane < lanesOf<V>; ++lane)
        if (bits[lane] != 0)
            return true;
    return false;
}

// A group of voices moves between its lanes and its storage with the zip of
// its lane type: zip (other, visit) calls visit on each field of the value and
// the same field of other, in one fixed order.
template <typename L, template <typename> class Fields, int n>
KIV_LANE Fields<L> loadLanes (const Fields<Slots<n>>& stored, int first)
{
    Fields<L> lanes;
    lanes.zip (stored, [first] (auto& lane, auto& slots) KIV_LANE_LAMBDA
               { lane = load<std::remove_reference_t<decltype (lane)>> (slots + first); });
    return lanes;
}

template <typename L, template <typename> class Fields, int n>
KIV_LANE void storeLanes (Fields<L>& lanes, Fields<Slots<n>>& stored, int first)
{
    lanes.zip (stored, [first] (auto& lane, auto& slots) KIV_LANE_LAMBDA { store (slots + first, lane); });
}

// Copies everything voice from of one storage holds to voice to of another.
template <template <typename> class Fields, int n, int m>
void copyVoice (Fields<Slots<n>>& target, int to, const Fields<Slots<m>>& source, int from)
{
    target.zip (source, [to, from] (auto& t, auto& s) { t[to] = s[from]; });
}
} // namespace lanes

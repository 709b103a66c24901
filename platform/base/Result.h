// Result<T, E>: the value of an operation that can fail, or the reason it failed.
//
// Every boundary of the system (files, sockets, SQLite, libtiff, libsndfile, spandsp, parsers)
// reports failure as a value of this type instead of throwing or returning a bare flag. E is the
// layer's own closed error enum or error record; T may be void.
#pragma once

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

namespace kx {

template <typename E> struct Failure
{
    E error;
};

// Wraps an error so that it converts to any Result<T, E>.
template <typename E> Failure<std::decay_t<E>> fail(E&& error)
{
    return {std::forward<E>(error)};
}

template <typename T, typename E> class [[nodiscard]] Result
{
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    template <typename F>
    Result(Failure<F> failure) : m_state(std::in_place_index<1>, std::move(failure.error))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() &
    {
        assert(ok());
        return std::get<0>(m_state);
    }
    const T& value() const&
    {
        assert(ok());
        return std::get<0>(m_state);
    }
    T&& value() &&
    {
        assert(ok());
        return std::get<0>(std::move(m_state));
    }
    const E& error() const
    {
        assert(!ok());
        return std::get<1>(m_state);
    }

private:
    std::variant<T, E> m_state;
};

template <typename E> class [[nodiscard]] Result<void, E>
{
public:
    Result() = default;
    template <typename F> Result(Failure<F> failure) : m_error(std::move(failure.error)) {}

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const E& error() const
    {
        assert(!ok());
        return *m_error;
    }

private:
    std::optional<E> m_error;
};

} // namespace kx

# Refuses a release key that would accept forged signatures: one of the points of small order
# (a placeholder such as 64 zeros is one), whatever the sign bit of x says.
function (vandrell_check_release_key key)
    string (TOLOWER "${key}" key)
    if (NOT key MATCHES "^[0-9a-f]+$")
        message (FATAL_ERROR "VANDRELL_RELEASE_PUBLIC_KEY must be 64 hexadecimal digits")
    endif()
    string (LENGTH "${key}" length)
    if (NOT length EQUAL 64)
        message (FATAL_ERROR "VANDRELL_RELEASE_PUBLIC_KEY must be 64 hexadecimal digits")
    endif()

    string (SUBSTRING "${key}" 0 62 head)
    string (SUBSTRING "${key}" 62 2 last)
    math (EXPR last "0x${last} & 127" OUTPUT_FORMAT HEXADECIMAL)
    string (SUBSTRING "${last}" 2 -1 last)
    string (LENGTH "${last}" lastLength)
    if (lastLength EQUAL 1)
        set (last "0${last}")
    endif()

    set (ff "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff")
    set (smallOrder
        "0000000000000000000000000000000000000000000000000000000000000000"
        "0100000000000000000000000000000000000000000000000000000000000000"
        "ec${ff}7f" "ed${ff}7f" "ee${ff}7f"
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a"
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05")
    if ("${head}${last}" IN_LIST smallOrder)
        message (FATAL_ERROR "VANDRELL_RELEASE_PUBLIC_KEY ${key} is a point of small order: it would accept forged "
                             "signatures for every release. Set the real release key.")
    endif()
endfunction()

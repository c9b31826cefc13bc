# Windows' hosts load VST 3 alone: no further format bindings.

# bash completion for kestrum(1)

_kestrum() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}

    # Values of the options that take one.
    case $prev in
        -l | --lang)
            COMPREPLY=($(compgen -W 'cpp c vb ext' -- "$cur"))
            return
            ;;
        --default-lang)
            COMPREPLY=($(compgen -W 'cpp c vb' -- "$cur"))
            return
            ;;
        -f | --format)
            COMPREPLY=($(compgen -W 'text csv json' -- "$cur"))
            return
            ;;
        -j | --jobs)
            COMPREPLY=($(compgen -W "$(seq 1 "$(nproc 2>/dev/null || echo 4)")" -- "$cur"))
            return
            ;;
        -o | --output | --functions | --classes)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        -x | --exts | --cpp-exts | --c-exts | --vb-exts | --columns | --max-cc)
            # Free text: an extension list, column letters or a number.
            COMPREPLY=()
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-x --exts --no-subdirs -l --lang --cpp-exts --c-exts
            --vb-exts --default-lang -f --format --crlf --columns --full-path -o --output
            --functions --classes --max-cc -j --jobs -q --quiet -h --help -V --version' \
            -- "$cur"))
        return
    fi

    # A SOURCE: a directory, a .dsp or .qvd project or a source file.
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
}

complete -F _kestrum kestrum

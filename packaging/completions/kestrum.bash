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
            COMPREPLY=($(compgen -W 'text csv json sarif checkstyle' -- "$cur"))
            return
            ;;
        --list)
            COMPREPLY=($(compgen -W 'functions' -- "$cur"))
            return
            ;;
        --sort)
            COMPREPLY=($(compgen -W 'cc lines name file' -- "$cur"))
            return
            ;;
        --exclude-dir)
            compopt -o dirnames 2>/dev/null
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
        -j | --jobs)
            COMPREPLY=($(compgen -W "$(seq 1 "$(nproc 2>/dev/null || echo 4)")" -- "$cur"))
            return
            ;;
        -o | --output | --functions | --classes | --files-from)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        -x | --exts | --cpp-exts | --c-exts | --vb-exts | --columns | --max-cc | --max-lines | \
            --top | --exclude)
            # Free text: an extension list, column letters, a number or a glob.
            COMPREPLY=()
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '-x --exts --no-subdirs --no-ignore --exclude-dir --exclude
            --git-tracked --files-from -0 --null -l --lang --cpp-exts --c-exts
            --vb-exts --default-lang -f --format --crlf --columns --full-path -o --output
            --list --sort --top --functions --classes --max-cc --max-lines -j --jobs
            -q --quiet -h --help -V --version' \
            -- "$cur"))
        return
    fi

    # A SOURCE: a directory, a .dsp, .vbp or .qvd project or a source file.
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
}

complete -F _kestrum kestrum

# bash completion for helixor-cli                              -*- shell-script -*-

_helixor_cli()
{
    local cur prev words cword
    _init_completion || return

    local commands="clean-dna clean-protein complement reverse revcomp t2u u2t upper lower
        invert-case translate view primer find convert features"
    local common="-h --help -o --output -j --threads --crlf"
    local width="-w --width"

    # The command is the first word that is not an option.
    local i command=""
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} != -* ]]; then
            command=${words[i]}
            break
        fi
    done

    case $prev in
        -o | --output)
            _filedir
            return
            ;;
        -w | --width | -j | --threads | --table | --stop-symbol | --decimal-separator)
            return
            ;;
        --frame)
            if [[ $command == view ]]; then
                COMPREPLY=($(compgen -W "all 1 2 3" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "1 2 3 -1 -2 -3 all 6" -- "$cur"))
            fi
            return
            ;;
        --display)
            COMPREPLY=($(compgen -W "single double translation" -- "$cur"))
            return
            ;;
        --format)
            if [[ $command == features ]]; then
                COMPREPLY=($(compgen -W "bed gff3 fasta protein" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "bed tsv" -- "$cur"))
            fi
            return
            ;;
        -O | --output-format)
            COMPREPLY=($(compgen -W "fasta genbank embl" -- "$cur"))
            return
            ;;
        --type)
            COMPREPLY=($(compgen -W "CDS gene mRNA misc_feature promoter primer_bind rep_origin source" -- "$cur"))
            return
            ;;
    esac

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "-h --help --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    if [[ $cur == -* ]]; then
        local options
        case $command in
            clean-dna | clean-protein | complement | reverse | revcomp | t2u | u2t | upper | lower | invert-case | convert)
                options="$common $width -O --output-format"
                ;;
            features)
                options="$common $width --type --format"
                ;;
            translate)
                options="$common $width --frame --table --stop-symbol --resolve-ambiguous"
                ;;
            view)
                options="$common --display --frame"
                ;;
            primer)
                options="$common --decimal-separator"
                ;;
            find)
                options="$common --both-strands --degenerate --format"
                ;;
            *)
                return
                ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # find takes its pattern before the files: nothing to offer for it.
    if [[ $command == find ]]; then
        local j args=0
        for ((j = i + 1; j < cword; j++)); do
            case ${words[j]} in
                -o | --output | -j | --threads | --format) ((j++)) ;;
                -*) ;;
                *) ((args++)) ;;
            esac
        done
        ((args == 0)) && return
    fi
    _filedir
} &&
    complete -F _helixor_cli helixor-cli

# ex: filetype=sh

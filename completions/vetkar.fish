# fish completion for vetkar: command words, options, directories after
# --dir, entity ids where a command takes an id and verb names where it takes
# a verb. Ids and verbs are read straight from the data directory named by
# --dir on the line or by VETKAR_DIR: ids are the stems of entities/*.md,
# verbs the names and inverse names of the "- verb:" lines of schema.md.
# Nothing here runs vetkar, and the id lookup globs only the names that start
# with the word being typed, so it stays quick on 100,000 entities.

# Prints the data directory, then the arguments before the cursor, one per
# line, leaving out --dir PATH and --dir=PATH as the front end does.
function __vetkar_line
    set -l dir
    set -q VETKAR_DIR; and set dir $VETKAR_DIR
    set -l args
    set -l tokens (commandline -opc)
    set -e tokens[1]
    while set -q tokens[1]
        switch $tokens[1]
            case --dir
                if set -q tokens[2]
                    set dir $tokens[2]
                    set -e tokens[1]
                end
            case '--dir=*'
                set dir (string replace -- --dir= '' $tokens[1])
            case '*'
                set -a args $tokens[1]
        end
        set -e tokens[1]
    end
    printf '%s\n' "$dir" $args
end

# Prints the ids of the entities in data directory $argv[1] whose names
# start with $argv[2].
function __vetkar_ids
    test -n "$argv[1]"; and test -d "$argv[1]/entities"; or return
    # Variable values are never wildcards, so only the * below matches.
    set -l files $argv[1]/entities/$argv[2]*.md
    string replace -r -- '^.*/(.*)\.md$' '$1' $files
end

function __vetkar_is_slug
    string match -qr -- '^[a-z0-9]+(-[a-z0-9]+)*$' $argv[1]
end

# Prints the verb names and inverse names ($argv[2] = verb) or the type names
# ($argv[2] = type) of data directory $argv[1]'s schema.md. A line counts
# only in the shape vetkar itself reads: for a verb, the name, then the
# inverse, symmetric, from and to cells in this order.
function __vetkar_schema_names
    set -l schema $argv[1]/schema.md
    test -n "$argv[1]"; and test -f $schema; and test -r $schema; or return
    for line in (string trim -- <$schema)
        if test $argv[2] = type; and string match -q -- '- type:*' $line
            set -l cells (string split -- '|' (string sub -s 8 -- $line))
            set -l name (string trim -- $cells[1])
            __vetkar_is_slug "$name"; and echo $name
        else if test $argv[2] = verb; and string match -q -- '- verb:*' $line
            set -l cells (string trim -- (string split -- '|' (string sub -s 8 -- $line)))
            test (count $cells) -ge 5; or continue
            string match -q -- 'inverse:*' $cells[2]
            and string match -q -- 'symmetric:*' $cells[3]
            and string match -q -- 'from:*' $cells[4]
            and string match -q -- 'to:*' $cells[5]
            or continue
            set -l inverse (string trim -- (string sub -s 9 -- $cells[2]))
            set -l symmetric (string trim -- (string sub -s 11 -- $cells[3]))
            contains -- "$symmetric" yes no; and __vetkar_is_slug $cells[1]; or continue
            test "$inverse" = -; or __vetkar_is_slug "$inverse"; or continue
            echo $cells[1]
            # A symmetric verb has no inverse name, whatever the line says.
            test $symmetric = no; and test "$inverse" != -; and echo $inverse
        end
    end
end

function __vetkar_complete
    set -l line (__vetkar_line)
    set -l dir $line[1]
    set -l args $line[2..-1]
    set -l current (commandline -ct)
    set -l commands init context new label alias unalias body link unlink rel who find path show list rm merge prefs lint git-setup sync merge-driver help

    if test (count $args) -eq 0
        if string match -q -- '-*' $current
            printf '%s\n' --dir --help --version
        else
            printf '%s\n' $commands
        end
        return
    end

    set -l command $args[1]
    set -l position (count $args)
    if string match -q -- '-*' $current
        switch $command
            case rm
                printf '%s\n' --cascade --dir
            case list
                printf '%s\n' --all --dir
            case lint
                printf '%s\n' --clean --suggest --dir
            case sync
                printf '%s\n' --message --dir
            case '*'
                echo --dir
        end
        return
    end

    # position is the number of words before the one being typed, the
    # command word included, so the first argument is at 1.
    switch $command:$position
        case label:1 alias:1 unalias:1 body:1 rel:1 show:1 link:1 merge:1 merge:2 path:1 path:2 unlink:1 unlink:3 who:2
            __vetkar_ids $dir $current
        case unlink:2 who:1
            __vetkar_schema_names $dir verb
        case new:2
            __vetkar_schema_names $dir type
        case help:1
            printf '%s\n' $commands
        case merge-driver:1
            printf '%s\n' relations entity
        case link:2
            # The verb is optional: the second word is a verb or the object.
            __vetkar_schema_names $dir verb
            __vetkar_ids $dir $current
        case link:3
            # An object only when the second word was a verb; otherwise the
            # note.
            if contains -- $args[3] (__vetkar_schema_names $dir verb)
                __vetkar_ids $dir $current
            end
        case 'rm:*'
            # One id, and --cascade before or after it.
            set -l others $args[2..-1]
            if not string match -qv -- --cascade $others
                __vetkar_ids $dir $current
            else if not contains -- --cascade $others
                echo --cascade
            end
        case 'list:*'
            # One type, and --all before or after it.
            set -l others $args[2..-1]
            if not string match -qv -- --all $others
                __vetkar_schema_names $dir type
            end
            contains -- --all $others; or echo --all
        case 'lint:*'
            for option in --clean --suggest
                contains -- $option $args; or echo $option
            end
    end
end

complete -c vetkar -f
complete -c vetkar -n 'not string match -q -- "--dir=*" (commandline -ct)' -a '(__vetkar_complete)'
complete -c vetkar -l dir -x -a '(__fish_complete_directories (commandline -ct | string replace -r -- "^--dir=" ""))'

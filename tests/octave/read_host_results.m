## -*- texinfo -*-
## @deftypefn {} {[@var{cases}, @var{photos}] =} read_host_results (@var{file})
## Reads the calls recorded by octave_host_results: @var{cases} is a cell
## array of structs (plugin, nlhs, in, out, printed), @var{photos} a struct
## of the photos as the host decoded them, keyed by file name.
## @end deftypefn
function [cases, photos] = read_host_results (file)
  fid = fopen (file, "r", "ieee-le");
  if (fid < 0)
    error ("read_host_results: cannot open %s", file);
  endif
  cleanup = onCleanup (@() fclose (fid));
  cases = {};
  photos = struct ();
  while (true)
    name_length = fread (fid, 1, "uint32=>double");
    if (isempty (name_length))
      break;
    endif
    name = fread (fid, [1, name_length], "char=>char");
    value = read_array (fid);
    [key, field] = strtok (name, "/");
    field = field(2:end);
    if (strcmp (key, "photo"))
      photos.(strrep (field, ".", "_")) = value;
      continue;
    endif
    k = str2double (key);
    if (k > numel (cases))
      cases{k} = struct ("plugin", "", "nlhs", 0, "in", {{}}, "out", {{}}, "printed", "");
    endif
    switch (field)
      case {"plugin", "printed"}
        cases{k}.(field) = char (value);
      case "nlhs"
        cases{k}.nlhs = value;
      otherwise
        index = str2double (regexprep (field, '^(in|out)', ''));
        cases{k}.(regexprep (field, '\d+$', '')){index} = value;
    endswitch
  endwhile
endfunction

function value = read_array (fid)
  ## Class codes of the host's arrays, in code order from 3 (logical).
  persistent types = {"logical", "char", "void", "double", "single", "int8", ...
                      "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64"};
  class_code = fread (fid, 1, "uint32=>double");
  is_complex = fread (fid, 1, "uint32=>double");
  dim_count = fread (fid, 1, "uint32=>double");
  dims = fread (fid, [1, dim_count], "uint64=>double");
  type = types{class_code - 2};
  stored = type;
  if (strcmp (type, "logical"))
    stored = "uint8";
  endif
  n = prod (dims);
  value = fread (fid, n, [stored "=>" stored]);
  if (is_complex)
    value = complex (value, fread (fid, n, [stored "=>" stored]));
  endif
  if (strcmp (type, "logical"))
    value = logical (value);
  endif
  value = reshape (value, [dims, ones(1, 2 - numel (dims))]);
endfunction

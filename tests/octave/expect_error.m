## -*- texinfo -*-
## @deftypefn {} {@var{printed} =} expect_error (@var{code}, @var{id}, @var{message})
## Evaluates the statement @var{code}, which must fail with identifier
## @var{id} and message @var{message} (a regular expression when it starts
## with "^"); returns what the call printed before it failed.
## @end deftypefn
function printed = expect_error (code, id, message)
  failure = [];
  printed = evalc ("try, evalin ('caller', code); catch failure, end");
  assert (! isempty (failure), "%s did not fail", code);
  assert (strcmp (failure.identifier, id), "%s: identifier [%s], expected [%s]", ...
          code, failure.identifier, id);
  if (message(1) == "^")
    matches = ! isempty (regexp (failure.message, message, "once"));
  else
    matches = strcmp (failure.message, message);
  endif
  assert (matches, "%s: message [%s], expected [%s]", code, failure.message, message);
endfunction

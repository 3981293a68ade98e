% What a user writes for row R of sparse S: its columns and values, as [columns, values].
function y = slice_find(S, r)
  [~, c, v] = find(S(r, :));
  y = [c(:), v(:)];
end
